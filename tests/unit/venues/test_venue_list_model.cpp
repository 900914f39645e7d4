// The My Venues grid model: a new venue list reaches the view as the rows that left, moved and
// came, never as a reset for a small change, so the grid keeps its scroll position and the cards
// of the rows that stayed; an equal list tells the view nothing.
#include "venues/screens/venue_values.h"

#include "support/venue_fixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnwick;
using namespace tarnwick::testing;

namespace {

// Venues named by single letters, the same record for the same letter.
class Letters {
public:
    VenueList list(const QString& letters) {
        auto venues = std::make_shared<QList<VenuePtr>>();
        for (const QChar c : letters) {
            if (!m_records.contains(c)) m_records.insert(c, makeVenuePtr(makeVenue(QString(c), QString(c), 53.0, -7.0)));
            venues->append(m_records.value(c));
        }
        return venues;
    }

private:
    QHash<QChar, VenuePtr> m_records;
};

QString rows(const VenueListModel& model) {
    QString out;
    for (int r = 0; r < model.rowCount(); ++r) out += model.data(model.index(r), VenueListModel::NameRole).toString();
    return out;
}

} // namespace

class TestVenueListModel : public QObject {
    Q_OBJECT

private slots:
    void appliesTheDifference_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("moved");
        QTest::newRow("the same venues in a new list") << "abcdef" << "abcdef" << 0 << 0 << 0;
        QTest::newRow("a recent venue put first") << "abcdef" << "eabcdf" << 0 << 0 << 1;
        QTest::newRow("recent venues reordered") << "abcdef" << "cbadef" << 0 << 0 << 2;
        QTest::newRow("one gone") << "abcdef" << "abdef" << 1 << 0 << 0;
        QTest::newRow("a run gone and one added") << "abcdef" << "afg" << 1 << 1 << 0;
        QTest::newRow("added at both ends") << "bcd" << "abcde" << 0 << 2 << 0;
        QTest::newRow("from empty") << "" << "abc" << 0 << 1 << 0;
        QTest::newRow("to empty") << "abc" << "" << 1 << 0 << 0;
        QTest::newRow("the same venue twice") << "abca" << "aabc" << 0 << 0 << 1;
        QTest::newRow("a second copy added") << "abc" << "abca" << 0 << 1 << 0;
    }
    void appliesTheDifference() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, removed);
        QFETCH(int, inserted);
        QFETCH(int, moved);
        Letters letters;
        VenueListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setVenues(letters.list(before));
        QCOMPARE(rows(model), before);

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy counts(&model, &VenueListModel::countChanged);
        model.setVenues(letters.list(after));
        QCOMPARE(rows(model), after);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removes.size(), removed);
        QCOMPARE(inserts.size(), inserted);
        QCOMPARE(moves.size(), moved);
        QCOMPARE(counts.size(), before.size() == after.size() ? 0 : 1);
        QCOMPARE(model.at(0), after.isEmpty() ? VenuePtr() : letters.list(after.left(1))->first());
    }

    // A whole new order (another search text) is one reset rather than a step per row.
    void aWholeNewOrderResets() {
        VenueListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto forward = std::make_shared<QList<VenuePtr>>();
        for (int i = 0; i < 300; ++i) forward->append(makeVenuePtr(makeVenue(QString::number(i), QString::number(i), 53.0, -7.0)));
        model.setVenues(forward);
        auto backward = std::make_shared<QList<VenuePtr>>(*forward);
        std::reverse(backward->begin(), backward->end());
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setVenues(backward);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model.at(0), backward->first());
        QCOMPARE(model.rowCount(), 300);
    }
};

QTEST_GUILESS_MAIN(TestVenueListModel)
#include "test_venue_list_model.moc"
