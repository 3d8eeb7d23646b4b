/*
 * Creates the name-only row; the base class supplies the name and separator.
 */
#include "ui/editors/OptionRow.h"

OptionRow::OptionRow(const ThemeParameterPtr &parameter, QWidget *parent) : ParameterRow(parameter, parent) {}
