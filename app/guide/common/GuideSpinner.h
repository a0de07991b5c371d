#pragma once

class ActivitySpinner;
class QWidget;

// The app's spinner in the guide's ink, which stays white over its dark
// stage whatever the colour scheme.
ActivitySpinner *makeGuideSpinner(int side, bool reduceMotion, QWidget *parent);
