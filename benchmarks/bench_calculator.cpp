#include "HaughTestMain.h"
#include "HaughUnit.h"
#include "Unit1.h"

#include <QLineEdit>

class BenchCalculator : public QObject {
    Q_OBJECT
private slots:
    void calcHaughUnit();
    void showResult();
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

HAUGH_TEST_MAIN(BenchCalculator)
#include "bench_calculator.moc"
