// The tunnel in the application window, where booleans run natively through
// the shell's `mesh_op`: a tunnel carved through a box, drawn as the golden
// picture's scene. Answers plain values; the picture as base64 RGBA.
import { installNativeMeshTransport } from "../../../mesh/client/native_transport";
import { MeshOpCounters } from "../../../mesh/client/mesh_op_counters";
import { MeshJobService } from "../../../mesh/jobs/mesh_job_service";
import { tunnelPicture } from "./tunnel_scene";

// Bundled apart from the page: the shell's transport for its own clients, as the page's start-up installs it.
installNativeMeshTransport();

export async function tunnelOverNative(): Promise<{ statuses: string[]; carved: boolean; lines: string[]; picture: string }> {
  const counters = new MeshOpCounters();
  const jobs = new MeshJobService({ counters, poolSize: 1 });
  const { statuses, carved, data } = await tunnelPicture(jobs, 30000);
  jobs.terminate();
  let text = "";
  for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
  return { statuses, carved, lines: counters.lines(), picture: btoa(text) };
}
