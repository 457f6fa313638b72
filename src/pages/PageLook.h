#pragma once

// The look of the program's pages, and the pictures it shows.

#include "table/DrawTable.h"

// Registers the program's pictures (logo, emblem, icon) once; everything
// that shows one calls this first.
void RegisterPictures();

// The faces and the logo of the table page as the table window's layout
// records them: the title in Times New Roman, all other text in Arial
// Narrow, the maker's logo.
TablePageLook DesignPageLook();
