#include <QtTest>

class Test_tst_kvdecimal : public QObject
{
    Q_OBJECT
};

QTEST_MAIN(Test_tst_kvdecimal)
#include "tst_kvdecimal.moc"
