// The request entry answers every request with a value or an error text.
#include <gtest/gtest.h>

#include "tessel/service.h"

TEST(ServiceTest, AnEmptyRequestIsAnError) {
  auto reply = tessel::run_mesh_request({});
  ASSERT_FALSE(reply.ok());
  EXPECT_FALSE(reply.error().empty());
}
