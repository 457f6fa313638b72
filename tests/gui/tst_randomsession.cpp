// A long session of random user events on both windows, with the message
// boxes closed as they appear. After every event: the result caption is what
// the calculator's fields give, and every range field last written by the
// program shows the stored value it was read as. The session runs in parts,
// one per data row, each far below Qt Test's time limit for one function
// also on a busy machine; every part goes on where the one before stopped.

#include "CalculatorRules.h"
#include "HaughError.h"
#include "HaughTestMain.h"
#include "ModalBoxes.h"
#include "Windows.h"
#include "numbers/DecimalText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

constexpr int kEvents = 20000;
constexpr int kEventsPerPart = 1000;
constexpr quint32 kSeed = 20261212;

const QString kCharacters = QStringLiteral("0123456789012345678901234567890123456789,,,..,.aEe- /+gä€\u00B7");

struct RangeField {
    const char *name;
    int decimals;
    Extended TableRange::*stored;
};

const RangeField kRangeFields[] = {{"Ed_weight_von", 0, &TableRange::WeightFrom},
                                   {"ed_weight_bis", 0, &TableRange::WeightTo},
                                   {"Ed_albumen_height_von", 2, &TableRange::HeightFrom},
                                   {"Ed_albumen_height_bis", 1, &TableRange::HeightTo}};

} // namespace

class TestRandomSession : public QObject {
    Q_OBJECT
private slots:
    void survivesLongRandomSession_data();
    void survivesLongRandomSession();

private:
    QString randomText(int length)
    {
        QString text;
        for (int i = 0; i < length; ++i)
            text += kCharacters[m_random.bounded(int(kCharacters.size()))];
        return text;
    }
    // Key presses, also for characters no key of the test keyboard has.
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(widget, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    QLineEdit *focusedField()
    {
        return qobject_cast<QLineEdit *>(QApplication::focusWidget());
    }
    QLineEdit *anyField()
    {
        static const char *const names[] = {"Edit1", "Edit2"};
        if (m_windows->form2->isVisible() && m_random.bounded(2) == 0)
            return m_windows->form2->findChild<QLineEdit *>(kRangeFields[m_random.bounded(4)].name);
        return m_windows->form1->findChild<QLineEdit *>(names[m_random.bounded(2)]);
    }
    void startSession();
    void oneEvent();
    void checkInvariants(int event);

    QRandomGenerator m_random{kSeed};
    std::unique_ptr<ProgramWindows> m_windows;
    std::unique_ptr<ModalBoxes> m_boxes;
    bool m_failed = false;
    bool m_evaluated = false;
    QString m_caption; // as the last check saw it
    // Range fields whose text the user changed after the program last wrote it.
    QSet<QLineEdit *> m_edited;
    QLineEdit *m_userEditing = nullptr;
};

void TestRandomSession::oneEvent()
{
    QLineEdit *field = focusedField();
    const int pick = m_random.bounded(100);
    if (pick < 30) {
        if (!field)
            field = anyField();
        // Short texts in the range fields keep the pages small enough to draw often.
        const bool rangeField = field->window() == m_windows->form2.get();
        type(field, randomText(1 + m_random.bounded(rangeField ? 2 : 3)));
    } else if (pick < 38) {
        if (!field)
            field = anyField();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        type(field, randomText(1 + m_random.bounded(2)));
    } else if (pick < 43) {
        if (field)
            QTest::keyClick(field, Qt::Key_Backspace);
    } else if (pick < 46) {
        if (!field)
            field = anyField();
        const int kind = m_random.bounded(3);
        field->insert(kind == 0 ? QString(4933, u'9') : randomText(1000 + m_random.bounded(4000)));
        if (field->window() == m_windows->form2.get())
            m_edited.insert(field);
    } else if (pick < 58) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : anyField(), Qt::Key_Tab);
    } else if (pick < 64) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : anyField(), Qt::Key_Backtab);
    } else if (pick < 72) {
        QTest::mouseClick(anyField(), Qt::LeftButton);
    } else if (pick < 77) {
        QTest::mouseClick(m_windows->form1->findChild<QPushButton *>("Button3"), Qt::LeftButton);
    } else if (pick < 82) {
        if (m_windows->form2->isVisible())
            QTest::mouseClick(m_windows->form2->findChild<QPushButton *>("bt_aktualisieren"), Qt::LeftButton);
    } else if (pick < 84) {
        if (m_windows->form2->isVisible())
            QTest::mouseClick(m_windows->form2->findChild<QPushButton *>("BT_Exit"), Qt::LeftButton);
    } else if (pick < 88) {
        m_windows->form1->activateWindow();
    } else if (pick < 91) {
        // Values whose HU cannot be computed.
        auto *weight = m_windows->form1->findChild<QLineEdit *>("Edit1");
        auto *height = m_windows->form1->findChild<QLineEdit *>("Edit2");
        QTest::keyClick(weight, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(weight, m_random.bounded(2) ? QStringLiteral("80") : QStringLiteral("90"));
        QTest::keyClick(height, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(height, QStringLiteral("1"));
    } else if (pick < 94) {
        if (m_windows->form2->isVisible())
            m_windows->form2->repaint();
    } else {
        QCoreApplication::processEvents();
    }
}

void TestRandomSession::checkInvariants(int event)
{
    const auto context = [event](const QString &what) {
        return QStringLiteral("event %1 (seed %2): %3").arg(event).arg(kSeed).arg(what).toUtf8();
    };

    const QString caption = m_windows->form1->findChild<QLabel *>("Label1")->text();
    const QString weight = m_windows->form1->findChild<QLineEdit *>("Edit1")->text();
    const QString height = m_windows->form1->findChild<QLineEdit *>("Edit2")->text();
    try {
        const QString expected = ResultCaption(weight, height);
        QVERIFY2(caption == expected || (!m_evaluated && caption == QStringLiteral("HU = ")),
                 context(caption + " for " + weight.left(20) + " / " + height.left(20)).constData());
    } catch (const EHaughError &) {
        // A failing evaluation leaves the caption as it was.
        QVERIFY2(caption == m_caption, context(caption + " was " + m_caption).constData());
    }
    m_caption = caption;

    for (const RangeField &range : kRangeFields) {
        auto *field = m_windows->form2->findChild<QLineEdit *>(range.name);
        if (m_edited.contains(field))
            continue;
        QVERIFY2(FormatFixed(m_windows->form2->storedRange().*range.stored, range.decimals) == field->text(),
                 context(QStringLiteral("%1 shows %2").arg(range.name, field->text().left(20))).constData());
    }
}

void TestRandomSession::startSession()
{
    SetDecimalSymbol(QStringLiteral(","));
    m_windows = std::make_unique<ProgramWindows>();
    for (const char *name : {"Edit1", "Edit2"}) {
        connect(m_windows->form1->findChild<QLineEdit *>(name), &QLineEdit::textChanged, this,
                [this] { m_evaluated = true; });
    }
    for (const RangeField &range : kRangeFields) {
        auto *field = m_windows->form2->findChild<QLineEdit *>(range.name);
        // A user's edit raises textEdited, then textChanged; the program's
        // setText raises textChanged alone.
        connect(field, &QLineEdit::textEdited, this, [this, field] { m_userEditing = field; });
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            if (m_userEditing == field)
                m_edited.insert(field);
            else
                m_edited.remove(field);
            m_userEditing = nullptr;
        });
        m_edited.insert(field); // the design texts were not read yet
    }
    m_windows->form1->show();
    QVERIFY(QTest::qWaitForWindowActive(m_windows->form1.get()));
    m_boxes = std::make_unique<ModalBoxes>();
}

void TestRandomSession::survivesLongRandomSession_data()
{
    QTest::addColumn<int>("firstEvent");
    for (int first = 0; first < kEvents; first += kEventsPerPart) {
        const QString name = QStringLiteral("events %1 to %2").arg(first).arg(first + kEventsPerPart - 1);
        QTest::newRow(qPrintable(name)) << first;
    }
}

void TestRandomSession::survivesLongRandomSession()
{
    QFETCH(int, firstEvent);
    if (firstEvent == 0)
        startSession();
    QVERIFY2(m_boxes && !m_failed, "an earlier part of the session failed");

    m_failed = true; // until this part has passed
    for (int event = firstEvent; event < firstEvent + kEventsPerPart; ++event) {
        oneEvent();
        checkInvariants(event);
        if (QTest::currentTestFailed())
            return;
    }
    m_failed = false;
    if (firstEvent + kEventsPerPart == kEvents)
        qInfo("%d events, %d message boxes", kEvents, int(m_boxes->seen().size()));
}

HAUGH_TEST_MAIN(TestRandomSession)
#include "tst_randomsession.moc"
