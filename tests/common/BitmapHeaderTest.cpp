#include <gtest/gtest.h>

int Placeholder3() { return 0; }
