/*
 * Small helpers that make a pane's widgets and mark a field whose text was refused; MarkField and
 * UnmarkField undo each other.
 */
#include "PaneFields.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit *NamedField(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setAccessibleName(name);
    return edit;
}

QPushButton *NamedButton(const QString &text, QWidget *parent)
{
    auto *pushButton = new QPushButton(text, parent);
    pushButton->setAccessibleName(text);
    // Return presses a focused button, as Space does.
    pushButton->setAutoDefault(true);
    return pushButton;
}

QLabel *Caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *caption = new QLabel(text, parent);
    // With the buddy set, the caption's mnemonic moves the focus to the field.
    caption->setBuddy(buddy);
    return caption;
}

void MarkField(QLineEdit *field, const QString &reason)
{
    // Replaces the field's whole style sheet, which UnmarkField then empties; any other style set
    // on the field is lost both times.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd6d6; }"));
    // A screen reader reads the reason as the field's description until UnmarkField clears it.
    field->setAccessibleDescription(reason);
}

void UnmarkField(QLineEdit *field)
{
    field->setStyleSheet({});
    field->setAccessibleDescription({});
}
