// Making a control of the library with its default properties.

#pragma once

#include <QLatin1String>
#include <QWidget>

// A control of the library as a new instance with its default properties (a
// bare control object is disabled until its properties are set); named
// `name` when one is given.
template<typename T>
T *newControl(QWidget *parent, const char *name = nullptr)
{
    auto *control = new T(parent);
    control->initProperties();
    if (name)
        control->setObjectName(QLatin1String(name));
    return control;
}
