#pragma once

#include "kit/BrandAsset.h"

// The brand symbol as the welcome screen shows it: the mark alone, without
// the name, sized by whoever places it and hidden from screen readers.
class TesraWelcomeMark : public BrandAsset {
public:
    explicit TesraWelcomeMark(QWidget *parent = nullptr) : BrandAsset(false, parent) { }
};
