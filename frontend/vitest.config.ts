import { availableParallelism } from "node:os";
import { defineConfig } from "vitest/config";

// Unit tests live beside their sources; browser tests run separately in chromium.
export default defineConfig({
  test: {
    include: ["**/*.test.ts"],
    exclude: ["node_modules/**", "dist/**", "tests-browser/**"],
    environment: "node",
    // Worker threads start and import faster than forked processes (about
    // half the CPU time of the whole run).
    pool: "threads",
    // A worker runs its test files one after another in one module graph:
    // importing every file's modules afresh cost twice the tests' own time.
    // What a file may leave behind is put back after it: stubbed globals,
    // spies, fake timers (testing/vitest_setup.ts).
    isolate: false,
    setupFiles: ["./testing/vitest_setup.ts"],
    // One worker per core: the default leaves one core to the main process,
    // which after the first transforms mostly waits, so on two cores half the
    // machine would idle through the whole run.
    maxWorkers: availableParallelism(),
    // Texture and picture tests draw real pixels; on a busy machine they take
    // several times their usual second, so the limit is well above it.
    testTimeout: 60_000,
  },
});
