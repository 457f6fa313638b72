#pragma once

// The series window's Hilfe menu: the formula with the shown series' grade
// limits and the rule of its statistics, and what the program is.

#include "Grades.h"

class QWidget;

void ShowFormula(QWidget *parent, const GradeLimits &limits);
void ShowAbout(QWidget *parent);
