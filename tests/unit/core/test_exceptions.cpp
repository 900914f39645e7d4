#include "exceptions/exceptions.h"

#include <QtTest>

#include <stdexcept>

using namespace tarnwick;

class TestExceptions : public QObject {
    Q_OBJECT
private slots:
    void textForms() {
        QCOMPARE(ValidationException("Invalid catch data").text(), QStringLiteral("ValidationException: Invalid catch data"));
        // The service's own words, unchanged.
        QCOMPARE(HttpError("Invalid email or password").text(), QStringLiteral("Invalid email or password"));
        QCOMPARE(StateError("Photo library not configured").text(), QStringLiteral("Bad state: Photo library not configured"));
        QCOMPARE(FormatError("Invalid date format: x").text(), QStringLiteral("FormatException: Invalid date format: x"));
        QCOMPARE(TimeoutError("No answer within 15000 ms").text(), QStringLiteral("TimeoutException: No answer within 15000 ms"));
        QCOMPARE(TimeoutError("").text(), QStringLiteral("TimeoutException"));
    }

    void errorTextOfAnyException() {
        QCOMPARE(errorText(StateError("x")), QStringLiteral("Bad state: x"));
        QCOMPARE(errorText(std::runtime_error("plain")), QStringLiteral("plain"));
        QCOMPARE(errorText(std::make_exception_ptr(HttpError("Not signed in"))), QStringLiteral("Not signed in"));
        QCOMPARE(errorText(std::make_exception_ptr(std::runtime_error("plain"))), QStringLiteral("plain"));
        QCOMPARE(errorText(std::make_exception_ptr(42)), QStringLiteral("Unknown error"));
        QCOMPARE(errorText(std::exception_ptr()), QString());
        // Caught through the base class, the text stays the derived one.
        try {
            throw ValidationException("Invalid trip data");
        } catch (const std::exception& e) {
            QCOMPARE(errorText(e), QStringLiteral("ValidationException: Invalid trip data"));
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid trip data"));
        }
    }
};

QTEST_GUILESS_MAIN(TestExceptions)
#include "test_exceptions.moc"
