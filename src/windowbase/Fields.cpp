#include "Fields.h"

#include "ErrorHandler.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

void SetFieldText(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

FieldFocus::FieldFocus(QWidget *window) : m_window(window)
{
    connect(qApp, &QApplication::focusChanged, this, &FieldFocus::focusMoved);
}

FieldFocus::~FieldFocus()
{
    // The window's children are destroyed after this and move the focus as
    // they go; nothing may react to that.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    for (const Field &field : m_fields)
        field.edit->removeEventFilter(this);
}

void FieldFocus::addField(QLineEdit *field, std::function<void()> exitHandler)
{
    m_fields.push_back({field, std::move(exitHandler)});
    field->installEventFilter(this);
}

void FieldFocus::focusMoved(QWidget *from, QWidget *to)
{
    if (!to || to->window() != m_window)
        return;
    for (const Field &field : m_fields) {
        if (field.edit == from && to != from && field.exitHandler)
            Guarded(field.exitHandler)();
    }
    // The field entered may have been rewritten by the exit handling after
    // its focus-in selected it; typing must still replace the whole text.
    if (m_selectOnEntry && to == m_selectOnEntry && to == QApplication::focusWidget())
        m_selectOnEntry->selectAll();
    m_selectOnEntry = nullptr;
}

bool FieldFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        auto *field = qobject_cast<QLineEdit *>(watched);
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        const bool fromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                  reason == Qt::ShortcutFocusReason;
        if (field && (fromKeyboard || (!m_focusedBefore && reason != Qt::MouseFocusReason))) {
            field->selectAll();
            m_selectOnEntry = field;
        }
        m_focusedBefore = true;
    }
    return QObject::eventFilter(watched, event);
}
