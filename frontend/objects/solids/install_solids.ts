// Joins the solids to a window's editor: the editor's mesh job service (the
// worker pool, or the shell's native library) with its status in the status
// bar, the page's solid evaluator over it, whose finished passes redraw and
// whose later results (answers, resumed passes) rebuild the scene, the solid
// kinds and the solids' context menu entries.
import type { VectorEditor } from "../../editor/core/vector_editor";
import { registerSolidKinds } from "../../editor/kinds/solid_kinds";
import { MeshJobService } from "../../mesh/jobs/mesh_job_service";
import { SolidEvaluator } from "./solid_evaluator";
import { solidMenuEntries } from "./solid_menu";

export interface InstalledSolids {
  jobs: MeshJobService;
  evaluator: SolidEvaluator;
}

export function installSolids(editor: VectorEditor, workerUrl: string | undefined): InstalledSolids {
  const jobs = new MeshJobService(workerUrl === undefined ? {} : { workerUrl });
  const evaluator = new SolidEvaluator({ jobs, onComplete: () => editor.requestRedraw(), onLaterResults: () => editor.rebuildSoon() });
  editor.setMeshJobs(jobs);
  // The status bar shows the jobs while they run and wait, not only when one has finished.
  jobs.onStatus(() => editor.callbacks.meshJobStatus?.(undefined, undefined));
  registerSolidKinds(editor.kinds, evaluator, () => (editor.kind === "2d" ? "2d" : "3d"));
  editor.model.onReset(() => evaluator.clear());
  const frameEntries = editor.menuSources.frame;
  editor.menuSources.frame = () => [...(frameEntries?.() ?? []), ...solidMenuEntries(editor)];
  return { jobs, evaluator };
}
