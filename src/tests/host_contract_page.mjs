// The host contract as a page script for the window tests. Bundled with the
// contract's cases, it defines globalThis.__quarnHostContract(env), which
// runs every case against the page's host interface and answers
// [{name, ok, error}] (each case gets at most 15 s).
import { HOST_CONTRACT } from "../../frontend/platform/testing/host_contract.ts";

const CASE_TIME_LIMIT_MS = 15000;

globalThis.__quarnHostContract = async (env) => {
  const host = window.__QUARN_HOST__;
  const results = [];
  for (const contractCase of HOST_CONTRACT) {
    let timer;
    const limit = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`no answer within ${CASE_TIME_LIMIT_MS} ms`)), CASE_TIME_LIMIT_MS);
    });
    try {
      await Promise.race([contractCase.run(host, env), limit]);
      results.push({ name: contractCase.name, ok: true, error: null });
    } catch (error) {
      results.push({ name: contractCase.name, ok: false, error: error instanceof Error ? error.message : String(error) });
    } finally {
      clearTimeout(timer);
    }
  }
  return results;
};
