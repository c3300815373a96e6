import { defineConfig } from "vitest/config";

// Unit tests live beside their sources; browser tests run separately in chromium.
export default defineConfig({
  test: {
    include: ["**/*.test.ts"],
    exclude: ["node_modules/**", "dist/**", "tests-browser/**"],
    environment: "node",
    // Texture and picture tests draw real pixels; on a busy machine they take
    // several times their usual second, so the limit is well above it.
    testTimeout: 60_000,
  },
});
