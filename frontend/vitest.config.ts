import { defineConfig } from "vitest/config";

// Unit tests live beside their sources; browser tests run separately in chromium.
export default defineConfig({
  test: {
    include: ["**/*.test.ts"],
    exclude: ["node_modules/**", "dist/**", "tests-browser/**"],
    environment: "node",
  },
});
