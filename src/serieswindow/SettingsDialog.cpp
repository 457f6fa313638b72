/*
 * Edits the lab head that is printed on reports. The constructor fills three fields with what
 * LoadLabHead gives for the store. accept hands the trimmed texts to SaveLabHead and closes the
 * dialog only when that call returns. The note under the group says whether a server database or
 * this user's settings keep the head; it follows the same test of the store as LoadLabHead and
 * SaveLabHead.
 */
#include "SettingsDialog.h"

#include "ErrorHandler.h"
#include "LabSettings.h"
#include "SeriesStore.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

SettingsDialog::SettingsDialog(SeriesStore *store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    // With a null store, LoadLabHead reads only the settings, and the note below says so.
    const LabHead lab = LoadLabHead(store);
    m_name = new QLineEdit(lab.name, this);
    m_name->setAccessibleName(QStringLiteral("Name des Labors"));
    m_address = new QPlainTextEdit(lab.address, this);
    m_address->setAccessibleName(QStringLiteral("Anschrift"));
    m_address->setTabChangesFocus(true);
    // Four text lines plus 12 pixels for the frame. With a line spacing of 16, for example, the
    // field is 76 pixels high and never grows with its text.
    m_address->setFixedHeight(m_address->fontMetrics().lineSpacing() * 4 + 12);
    m_accreditation = new QLineEdit(lab.accreditation, this);
    m_accreditation->setAccessibleName(QStringLiteral("Akkreditierungsnummer"));

    auto *group = new QGroupBox(QStringLiteral("Labor (Kopf jeder Berichtsseite)"), this);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("&Name:"), m_name);
    form->addRow(QStringLiteral("&Anschrift:"), m_address);
    form->addRow(QStringLiteral("A&kkreditierungsnummer:"), m_accreditation);
    auto *where = new QLabel(store && store->isServer()
                                 ? QStringLiteral("Gespeichert in der Datenbank auf dem Server: jeder Arbeitsplatz "
                                                  "druckt dieselben Angaben.")
                                 : QStringLiteral("Gespeichert in den Einstellungen dieses Benutzers."),
                             this);
    where->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(where);
    layout->addWidget(buttons);
    // The width is fixed at 520, while the height is what the layout asks for; most of that height
    // comes from the address field's fixed size.
    resize(520, sizeHint().height());
}

void SettingsDialog::accept()
{
    // Stays open on a failure, with what was typed.
    Guarded([this] {
        // Leading and trailing blanks and line breaks are cut before saving, so an address that
        // ends with an empty line is kept without it.
        SaveLabHead({m_name->text().trimmed(), m_address->toPlainText().trimmed(), m_accreditation->text().trimmed()},
                    m_store);
        // Reached only when SaveLabHead did not throw, so the dialog closes only after the save
        // went through.
        QDialog::accept();
    })();
}
