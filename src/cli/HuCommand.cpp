// Haugh --hu GEWICHT HÖHE: the calculator's result line for two field texts.

#include "Command.h"

#include "CalculatorRules.h"

int RunHu(const Arguments &given)
{
    if (given.operands().size() != 2)
        throw WrongUsage{QStringLiteral("--hu braucht zwei Zahlen: GEWICHT HÖHE")};
    WriteOut(ResultCaption(given.operands()[0], given.operands()[1]) + u'\n');
    return 0;
}
