// The pages of the main window by name: MainPage.

#pragma once

// The pages of the main window by name. Each stands for the number of its
// tab: the tab strip counts its heads from 1, in this order.

#include <QtGlobal>

#include <array>
#include <optional>

enum class MainPage : qint16 {
    SingleFile = 1,
    Create = 2,
    Verify = 3,
    Tasks = 4,
    Reports = 5,
    Settings = 6,
};

// The pages in the order of their tabs.
inline constexpr std::array<MainPage, 6> kMainPages{MainPage::SingleFile, MainPage::Create, MainPage::Verify,
                                                    MainPage::Tasks,      MainPage::Reports, MainPage::Settings};

// The number of the page's tab.
constexpr qint16 tabOf(MainPage page)
{
    return qint16(page);
}

// The page of the tab with the number; none for another number.
constexpr std::optional<MainPage> pageOfTab(qint16 tab)
{
    for (const MainPage page : kMainPages) {
        if (tabOf(page) == tab)
            return page;
    }
    return std::nullopt;
}
