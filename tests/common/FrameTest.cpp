#include <gtest/gtest.h>

int Placeholder2() { return 0; }
