#pragma once
// The guard a view-model checks after every co_await before it touches its page again: the page
// (or the view-model the page owns) may have been closed while the step ran.
//
//     const StillShown shown(this);
//     const auto answer = co_await windowServices().confirm(...);
//     if (!shown) co_return;

#include <QObject>
#include <QPointer>

namespace tarnwick {

class StillShown {
public:
    StillShown() = default;
    explicit StillShown(const QObject* page) : m_page(page) {}

    // True while the page object lives.
    bool isShown() const { return !m_page.isNull(); }
    explicit operator bool() const { return isShown(); }

private:
    QPointer<const QObject> m_page;
};

} // namespace tarnwick
