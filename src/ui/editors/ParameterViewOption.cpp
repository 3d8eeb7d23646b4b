/*
 * Builds the option row from the base class alone, adding no control.
 */
#include "ui/editors/ParameterViewOption.h"

ParameterViewOption::ParameterViewOption(const ThemeParameterPtr &parameter, QWidget *parent)
    : ParameterViewBase(parameter, parent) {}
