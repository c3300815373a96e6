// The native transport: each run or classify message becomes a mesh
// operation request sent with `mesh_op`, and the reply is delivered as a
// worker would answer (a mesh buffer's first mesh, or the classify report in
// its short-key form). Structure operations are not sent; once terminated,
// late answers are dropped.
import { invokeCommand, type CommandAnswer } from "../../platform/invoke";
import { readMeshBuffer } from "../wire/mesh_buffer_reader";
import { reportFromLongKey, reportToShortKey } from "../wire/classification_report";
import { booleanHeader, classifyHeader, writeMeshRequest } from "../wire/mesh_request";
import type { PageToWorker, WorkerToPage } from "./mesh_messages";
import { setNativeMeshTransportFactory, type MeshTransport } from "./mesh_transport";

export type MeshOpInvoke = (request: Uint8Array) => Promise<CommandAnswer>;

const invokeMeshOp: MeshOpInvoke = (request) => invokeCommand("mesh_op", request);

function answerBytes(answer: CommandAnswer): Uint8Array {
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  throw new Error("mesh_op answered something other than bytes");
}

function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

export class NativeMeshTransport implements MeshTransport {
  readonly kind = "native";
  readonly servesStructure = false;
  onMessage: (message: WorkerToPage) => void = () => {};
  private terminated = false;

  constructor(private readonly invoke: MeshOpInvoke = invokeMeshOp) {}

  post(message: PageToWorker, _transfer: ArrayBuffer[]): void {
    if (message.t === "struct") throw new Error("the native mesh library answers no structure operations");
    const classify = message.t === "classify";
    const request = classify ? writeMeshRequest(classifyHeader(message.dsi !== false), [message.m]) : writeMeshRequest(booleanHeader(message.op, message.ph), message.m);
    const id = message.id;
    this.invoke(request).then(
      (answer) => {
        if (this.terminated) return;
        let reply: WorkerToPage;
        try {
          const bytes = answerBytes(answer);
          reply = classify
            ? { t: "classify_result", id, c: reportToShortKey(reportFromLongKey(new TextDecoder().decode(bytes))) }
            : { t: "result", id, m: readMeshBuffer(bytes)[0] ?? null };
        } catch (error) {
          reply = { t: "unreadable", id, msg: failureText(error) };
        }
        this.onMessage(reply);
      },
      (failure: unknown) => {
        if (!this.terminated) this.onMessage({ t: "error", id, msg: failureText(failure) });
      },
    );
  }

  terminate(): void {
    this.terminated = true;
  }
}

/** The start-up hook inside the desktop shell: every client made from now on takes a native transport. */
export function installNativeMeshTransport(invoke: MeshOpInvoke = invokeMeshOp): void {
  setNativeMeshTransportFactory(() => new NativeMeshTransport(invoke));
}
