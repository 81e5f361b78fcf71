#include <QtTest>

class Test_tst_kvvalidators : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Test_tst_kvvalidators)
#include "tst_kvvalidators.moc"
