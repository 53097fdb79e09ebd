/*
 * Prints the table's head before the first test's rows.
 */
#include <gtest/gtest.h>

#include "measuring.h"

namespace {

class TableHead : public testing::Environment {
  void SetUp() override {
    PrintRow("measurement", "figure", "aim");
    PrintRow("---", "---", "---");
  }
};

// GoogleTest owns and deletes it.
const auto* const head = testing::AddGlobalTestEnvironment(new TableHead);

}  // namespace
