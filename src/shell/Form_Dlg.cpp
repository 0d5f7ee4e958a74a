/*
 * Supplies an empty hook, so derived contents override it only when needed.
 */
#include "shell/Form_Dlg.h"

Form_Dlg::Form_Dlg() = default;
Form_Dlg::~Form_Dlg() = default;

void Form_Dlg::InitWindow() {}
