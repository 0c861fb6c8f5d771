#include <QtTest>

class HandlersTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(HandlersTest)
#include "handlers_test.moc"
