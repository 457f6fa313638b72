#pragma once

// Both windows of the program, created as start-up creates them.

#include "Unit1.h"
#include "Unit2.h"

#include <memory>

struct ProgramWindows {
    ProgramWindows()
        : form1(std::make_unique<TForm1>()), form2(std::make_unique<TForm2>())
    {
        QObject::connect(form1.get(), &TForm1::tableRequested, form2.get(), &TForm2::showOverOthers);
    }
    ~ProgramWindows()
    {
        form2.reset();
        form1.reset();
    }
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
};
