// The opener plugin's link script: a click with Ctrl or Shift held on a
// link (other than one with target "_blank", which the shell-open plugin
// takes) to a web, mail or telephone address opens it with the system's
// default handler instead of in the page.
(() => {
  const host = window.__QUARN_HOST__;
  if (!host) return;
  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || !(event.ctrlKey || event.shiftKey)) return;
    const link = event.target instanceof Element ? event.target.closest("a[href]") : null;
    if (!link || link.target === "_blank" || !/^(https?:\/\/|mailto:|tel:)/i.test(link.href)) return;
    event.preventDefault();
    host.core.invoke("plugin:opener|open_url", { url: link.href }).catch((error) => console.error("open failed:", error));
  });
})();
