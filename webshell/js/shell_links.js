// The shell-open plugin's link script: a primary-button click on a link
// with target "_blank" to a web, mail or telephone address opens it with the
// system's default handler instead of in the page.
(() => {
  const host = window.__QUARN_HOST__;
  if (!host) return;
  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!link || link.target !== "_blank" || !/^(https?:\/\/|mailto:|tel:)/i.test(link.href)) return;
    event.preventDefault();
    host.core.invoke("plugin:shell|open", { path: link.href }).catch((error) => console.error("shell open failed:", error));
  });
})();
