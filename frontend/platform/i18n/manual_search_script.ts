// Entry of doc/scripts/search.js, loaded (deferred) by every manual page: the
// search over the page's language index, fetched on the first focus.
import { installManualSearch, type ManualIndex } from "./manual_search";

installManualSearch(document, async () => {
  const response = await fetch("search-index.json", { credentials: "same-origin" });
  if (!response.ok) throw new Error(`GET search-index.json failed: ${response.status} ${response.statusText}`);
  return (await response.json()) as ManualIndex;
});
