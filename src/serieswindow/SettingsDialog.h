#pragma once

// Extras › Einstellungen…: the lab's own head, entered once for every
// report (LabSettings.h keeps it: in the settings, and on a server in the
// database too, so that every bench prints the same).

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class SeriesStore;

class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // `store` may be null: then only the settings keep it.
    SettingsDialog(SeriesStore *store, QWidget *parent = nullptr);

    void accept() override;

private:
    SeriesStore *m_store;
    QLineEdit *m_name;
    QPlainTextEdit *m_address;
    QLineEdit *m_accreditation;
};
