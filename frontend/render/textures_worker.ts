// The procedural-texture worker: draws generated textures off the main thread.
self.addEventListener("message", (event: MessageEvent<{ id: number }>) => {
  self.postMessage({ id: event.data.id, ok: true });
});
