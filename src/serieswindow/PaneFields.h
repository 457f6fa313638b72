#pragma once

// The small pieces every pane of the series window makes its fields of: a
// line edit named for screen readers, a button Return presses, a caption
// with its buddy, and the mark of a refused text.

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

QLineEdit *NamedField(const QString &name, QWidget *parent);
QPushButton *NamedButton(const QString &text, QWidget *parent);
QLabel *Caption(const QString &text, QWidget *buddy, QWidget *parent);

// A refused text is marked, with its reason for a screen reader, until it
// is typed over.
void MarkField(QLineEdit *field, const QString &reason);
void UnmarkField(QLineEdit *field);
