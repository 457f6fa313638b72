#include "HaughTestMain.h"
#include "HaughUnit.h"
#include "Unit1.h"

#include <QLineEdit>
#include <QRandomGenerator>

class BenchCalculator : public QObject {
    Q_OBJECT
private slots:
    void calcHaughUnit();
    void showResult();
    void longFieldText_data();
    void longFieldText();
    void pasteIntoShownField_data() { longFieldText_data(); }
    void pasteIntoShownField();
};

void BenchCalculator::calcHaughUnit()
{
    volatile long double weight = 65, height = 7.5;
    long double sum = 0;
    QBENCHMARK {
        sum += CalcHaughUnit(weight, height);
    }
    QVERIFY(sum > 0);
}

void BenchCalculator::showResult()
{
    // From the field texts to the caption, as on every keystroke.
    TForm1 form;
    form.findChild<QLineEdit *>("Edit1")->setText(QStringLiteral("62,75"));
    QBENCHMARK {
        form.ShowResult();
    }
}

void BenchCalculator::longFieldText_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("10^4 characters") << 10000;
    QTest::newRow("10^5 characters") << 100000;
    QTest::newRow("10^6 characters") << 1000000;
}

void BenchCalculator::longFieldText()
{
    // A pasted text of that length in the weight field, evaluated as on a
    // keystroke: the time grows with the length, no faster.
    QFETCH(int, length);
    TForm1 form;
    const QString text = QStringLiteral("65,0") + QString(length - 5, u'x') + u'7';
    form.findChild<QLineEdit *>("Edit1")->setText(text);
    QBENCHMARK {
        form.ShowResult();
    }
}

void BenchCalculator::pasteIntoShownField()
{
    // What the user waits for: the text set, evaluated and the window painted.
    QFETCH(int, length);
    TForm1 form;
    form.show();
    auto *field = form.findChild<QLineEdit *>("Edit1");
    const QString text = QStringLiteral("65,0") + QString(length - 5, u'x');
    QBENCHMARK {
        field->setText(text + QChar(u'0' + QRandomGenerator::global()->bounded(10)));
        form.repaint();
    }
}

HAUGH_TEST_MAIN(BenchCalculator)
#include "bench_calculator.moc"
