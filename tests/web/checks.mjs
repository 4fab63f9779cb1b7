// The browser tests' tally: each check prints its line, the run ends with the count and
// fails if any check did.
let passed = 0, failed = 0;

export function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) passed++; else failed++;
}

export const sleep = ms => new Promise(r => setTimeout(r, ms));

export function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}
