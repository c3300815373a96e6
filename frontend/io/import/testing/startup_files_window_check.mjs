// Files named at start in the real application window (the shell's test
// build under Xvfb): `Quarn5_test plan.qzf part.stl drawing.dxf` opens the
// plan, shows the STL's "Import STL" and "Import mesh" dialogs, answered with OK, and
// adds the mesh and the DXF's drawing group to the plan as one batch.
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node io/import/testing/startup_files_window_check.mjs
// Ends "N passed, N failed".
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { checkReport } from "../../../editor/frame/testing/window_report.mjs";
import { frontend, runInWindow } from "../../../render/webgl/testing/app_window.mjs";

const files = mkdtempSync(join(tmpdir(), "quarn-startup-files-"));
const plan = join(files, "plan.qzf");
const part = join(files, "part.stl");
const drawing = join(files, "drawing.dxf");
copyFileSync(join(frontend, "assets", "examples", "signals_oval.qzf"), plan);
copyFileSync(join(frontend, "io", "formats", "mesh", "testdata", "tetrahedron_text.stl"), part);
copyFileSync(join(frontend, "io", "formats", "vector", "testdata", "sample.dxf"), drawing);

const entry = `export * from "./io/import/testing/startup_files_window";`;
const call = `(async () => {
  try {
    return { run: await Checks.startupFilesRun() };
  } catch (error) {
    return { error: String(error?.message ?? error) + " " + String(error?.stack ?? "") };
  }
})()`;
const report = checkReport();
let run;
let failure;
try {
  ({ run } = await runInWindow(entry, call, { size: "1280x800x24", args: [plan, part, drawing], whenReady: false }));
} catch (error) {
  failure = error;
} finally {
  rmSync(files, { recursive: true, force: true });
}
if (failure !== undefined) report.abort("files named at start in the application window", failure);
const { check } = report;
const added = Object.fromEntries(
  Object.entries(run.typesAfter)
    .map(([type, count]) => [type, count - (run.typesBefore[type] ?? 0)])
    .filter(([, count]) => count !== 0),
);
console.log(`before: ${JSON.stringify(run.typesBefore)}; added: ${JSON.stringify(added)}; dialogs: ${JSON.stringify(run.dialogs)}`);
check("the plan named first opens in the window", run.fileName === "plan.qzf" && Object.keys(run.typesBefore).length > 0, `${run.fileName} ${JSON.stringify(run.typesBefore)}`);
check("the STL passes its dialogs, \"Import STL\" and then \"Import mesh\"", run.dialogs.length === 2 && run.dialogs[1] === "import-mesh", JSON.stringify(run.dialogs));
check("the mesh and the DXF drawing group are added, nothing else changes", Object.values(added).every((count) => count > 0) && (added.Group ?? 0) >= 1 && Object.values(added).reduce((a, b) => a + b, 0) === 2, JSON.stringify(added));
check("the import is a change of the plan that can be undone", run.modified && run.canUndo);
report.finish();
