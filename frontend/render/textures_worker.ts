// The textures worker: draws generated textures off the page's main thread, one
// job at a time in the order they arrive, with the same generators as the page.
import { answerDrawRequest, WORKER_FAILED } from "./textures/textures_worker_protocol";

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.addEventListener("message", (event: MessageEvent<unknown>) => {
  const { reply, transfer } = answerDrawRequest(event.data);
  scope.postMessage(reply, transfer);
});

scope.addEventListener("error", () => scope.postMessage({ t: "error", msg: WORKER_FAILED }));
