#pragma once

#include <QWidget>

// A control of the library as a new instance with its default properties
// (a bare control object is disabled until its properties are set).
template<typename T>
T *newControl(QWidget *parent)
{
    auto *control = new T(parent);
    control->initProperties();
    return control;
}
