/*
 * Scrolls a flickable when the keyboard focus moves to an item inside it. The flickable leads to
 * its window, whose focus changes end in reveal; both connections are renewed when the flickable
 * or its window changes.
 */
#include "ui/focus_in_view.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace tarnwick {

void FocusInView::setFlickable(QQuickItem* flickable) {
    if (flickable == m_flickable) return;
    // Otherwise the former flickable could still switch the watched window.
    disconnect(m_windowConnection);
    m_flickable = flickable;
    if (m_flickable) {
        m_windowConnection = connect(m_flickable, &QQuickItem::windowChanged, this, &FocusInView::watchWindow);
        // windowChanged reports only later changes, so the present window is taken here.
        watchWindow(m_flickable->window());
    } else {
        watchWindow(nullptr);
    }
    emit flickableChanged();
}

void FocusInView::watchWindow(QQuickWindow* window) {
    disconnect(m_focusConnection);
    m_window = window;
    if (m_window)
        m_focusConnection = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusInView::onFocusMoved);
}

void FocusInView::onFocusMoved() {
    // A press gives the focus to what lies under the pointer: nothing to bring into view.
    if (!m_window || QGuiApplication::mouseButtons() != Qt::NoButton) return;
    reveal(m_window->activeFocusItem());
}

void FocusInView::reveal(QQuickItem* item) {
    if (!item || !m_flickable) return;
    auto* content = m_flickable->property("contentItem").value<QQuickItem*>();
    if (!content || item == content) return;
    // Focus changes come from the whole window; items outside this content are ignored.
    QQuickItem* up = item->parentItem();
    while (up && up != content) up = up->parentItem();
    if (!up) return;

    const QRectF box = item->mapRectToItem(content, item->boundingRect());
    // Along each axis the content scrolls: a chip row sideways, a page up and down.
    const auto scrolled = [&](const char* position, const char* extent, double view, double low, double high,
                              double foot) {
        const double at = m_flickable->property(position).toDouble();
        const double top = low - m_margin;
        // The foot margin counts only at the end. With a view of 400 at position 0, a margin of 8
        // and no foot, an item at 380..460 needs 468 and scrolls to 68.
        const double bottom = high + m_margin + foot;
        double to = at;
        // An item larger than the view shows its start.
        if (top < at || bottom - top > view) to = top;
        else if (bottom > at + view) to = bottom - view;
        // Margins must not push the view past either end of the content.
        const double last = std::max(0.0, m_flickable->property(extent).toDouble() - view);
        to = std::clamp(to, 0.0, last);
        if (to != at) m_flickable->setProperty(position, to);
    };
    // An axis whose content fits the view is left alone.
    if (m_flickable->property("contentHeight").toDouble() > m_flickable->height())
        scrolled("contentY", "contentHeight", m_flickable->height(), box.top(), box.bottom(), m_footMargin);
    if (m_flickable->property("contentWidth").toDouble() > m_flickable->width())
        scrolled("contentX", "contentWidth", m_flickable->width(), box.left(), box.right(), 0);
}

} // namespace tarnwick
