#include "HaughError.h"

#include <utility>

EHaughError::EHaughError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

EHaughError EHaughError::invalidOperation()
{
    return EHaughError(QStringLiteral("Ungültige Gleitkommaoperation"));
}

EHaughError EHaughError::zeroDivide()
{
    return EHaughError(QStringLiteral("Gleitkommadivision durch Null"));
}

EHaughError EHaughError::overflow()
{
    return EHaughError(QStringLiteral("Gleitkommaüberlauf"));
}

EHaughError EHaughError::divByZero()
{
    return EHaughError(QStringLiteral("Division durch Null"));
}

EHaughError EHaughError::tableTooLarge()
{
    return EHaughError(QStringLiteral("Tabellenbereich zu groß"));
}
