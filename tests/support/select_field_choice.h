#pragma once

#include <QCoreApplication>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <type_traits>

#include "core/widgets/app_select_field.h"
#include "core/widgets/app_select_menu.h"

namespace shelvora::testing {

// Opens the field's menu and chooses the item with that value from the keyboard, as a user does.
// The value's type follows the field's, so a text field takes a string literal.
template <typename T>
void chooseSelectValue(AppSelectField<T>* field, const std::type_identity_t<T>& value) {
    ASSERT_NE(field, nullptr);
    field->toggle();
    ASSERT_TRUE(field->isMenuOpen());
    QListView* list = field->menu()->list();
    int row = 0;
    for (const auto& item : field->items()) {
        if (item.value == value) break;
        ++row;
    }
    ASSERT_LT(row, static_cast<int>(field->items().size()));
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
}

}  // namespace shelvora::testing
