#include <QtTest>

class Test_tst_kvlogger : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Test_tst_kvlogger)
#include "tst_kvlogger.moc"
