#pragma once

class AppModel;

// Menus, drop-down lists and dialogs are windows of their own: they take the
// application's layout direction, not their owner's. It follows the interface
// language, so they mirror with the views in a right-to-left language.
void followInterfaceDirection(AppModel &model);
