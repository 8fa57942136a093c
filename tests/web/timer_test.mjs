// The page's wait (platform/backend/web/backend_web.js) against a clock and
// timers of the test's own: which timer each wait leaves running, and which
// rounds of it are ticks. No browser: the library is loaded on its own, with
// the program played by a script of the waits it makes each time it runs.
//
//   node tests/web/timer_test.mjs
import fs from 'node:fs';
import vm from 'node:vm';

const source = fs.readFileSync(new URL('../../platform/backend/web/backend_web.js', import.meta.url), 'utf8');

let failed = 0;
let passed = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (ok) ++passed; else ++failed;
}

// A page: its clock, its timers as a list of {id, at, period, run}, and the
// library's functions, with Asyncify cut down to the states the wait reads.
// program(run, page) gives the deadline of the wait the program makes on its
// run'th wake (-1: none), having taken the page's events and moved its clock
// by the time it ran.
function page(program) {
  const timers = [];
  let nextId = 1, runs = 0;
  const library = {};
  const context = vm.createContext({
    LibraryManager: { library },
    mergeInto: (into, entries) => Object.assign(into, entries),
    clockNow: 0,
    setInterval: (run, period) => { timers.push({ id: nextId, at: context.clockNow + period, period, run }); return nextId++; },
    setTimeout: (run, delay) => { timers.push({ id: nextId, at: context.clockNow + delay, period: 0, run }); return nextId++; },
    clearInterval: (id) => { const at = timers.findIndex((t) => t.id === id); if (at >= 0) timers.splice(at, 1); },
    _malloc: () => 16,
    Module: { _asyncify_start_rewind() {}, _asyncify_stop_rewind() {}, _asyncify_start_unwind() {} },
    ExitStatus: class {},
  });
  vm.runInContext(source, context);
  context.kestravon = library.$kestravon;
  context.kestravon.clock = { now: () => context.clockNow };
  context.kestravon.queue = [];
  context.kestravon.typed = [];
  context.Asyncify = {
    State: { Normal: 0, Unwinding: 1, Rewinding: 2 }, state: 0, StackSize: 4096,
    setDataHeader() {}, setDataRewindFunc() {},
    // The program runs from its wait to its next one.
    doRewind() {
      library.kestravon_wait(0);
      context.kestravon.queue.length = 0;
      library.kestravon_wait(program(++runs, context));
    },
  };
  return {
    context, timers, library,
    // Moves the clock to each timer due up to time, running it.
    runTo(time) {
      for (;;) {
        const due = timers.filter((t) => t.at <= time).sort((a, b) => a.at - b.at)[0];
        if (!due) break;
        context.clockNow = due.at;
        if (due.period) due.at += due.period; else timers.splice(timers.indexOf(due), 1);
        due.run();
      }
      context.clockNow = time;
    },
  };
}

// At rest: the message loop's 10 ms timer due at 1010, 1020, ... The first
// wait, 0.4 ms into a millisecond, sets a 10 ms timer that runs on.
{
  const p = page((run) => 1010 + 10 * run);
  p.context.clockNow = 1000.4;
  p.library.kestravon_wait(1010);
  p.runTo(1100);
  check(p.context.kestravon.timeouts === 9 && p.timers.length === 1 && p.timers[0].id === 1 && p.timers[0].period === 10,
    `at rest: 9 ticks from 1000.4 ms to 1100 ms, all from the one 10 ms timer set at the first wait ` +
    `(${p.context.kestravon.timeouts} ticks, timers ${JSON.stringify(p.timers.map((t) => [t.id, t.period]))})`);
}

// A round before the deadline is not a tick. The first tick's frame takes
// 1 ms and starts the message loop's timer anew, due at 1021: the wait, 10 ms
// after the tick began, keeps the timer, which comes round at 1020.5; a
// timer set once for the rest of the wait ends it. The wait after that one,
// as long as the first timer's period, sets a timer of its own.
{
  const p = page((run, context) => {
    if (run === 1) context.clockNow += 1;
    return 1011 + 10 * run;
  });
  p.context.clockNow = 1000.5;
  p.library.kestravon_wait(1010);
  p.runTo(1020.6);
  const ticksAtRound = p.context.kestravon.timeouts;
  const once = p.timers.find((t) => t.period === 0);
  p.runTo(1021);
  check(ticksAtRound === 1 && once && once.at === 1021.5 && p.timers.length === 1 && p.context.kestravon.timeouts === 1,
    `a round 0.5 ms before the deadline is no tick: ${ticksAtRound} tick by 1020.6 ms, then a timer once at ` +
    `${once ? once.at : 'none'} ms (1021.5)`);
  p.runTo(1021.6);
  check(p.context.kestravon.timeouts === 2, `... whose firing is the tick (${p.context.kestravon.timeouts} ticks by 1021.6 ms, 2)`);
  p.runTo(1042);
  check(p.context.kestravon.timeouts === 4, `... and the 10 ms waits after it tick on (${p.context.kestravon.timeouts} ticks by 1042 ms, 4)`);
}

// A key wakes the program between ticks: its next wait, for the same
// deadline, sets a timer anew from then, whose round is the deadline.
{
  const p = page(() => 1010);
  p.context.clockNow = 1000.4;
  p.library.kestravon_wait(1010);
  p.runTo(1004.2);
  p.context.kestravon.post(1, 0x54, false);
  const timer = p.timers[0];
  check(p.timers.length === 1 && timer.id === 2 && timer.period === 6 && timer.at === 1010.2,
    `a key down at 1004.2 ms: the wait after it sets a 6 ms timer due at ${timer && timer.at} ms (1010.2), ` +
    `the first cleared (${JSON.stringify(p.timers.map((t) => [t.id, t.period]))})`);
}

// A wait with no deadline leaves no timer; a deadline already passed is no
// wait at all.
{
  const p = page(() => -1);
  p.context.clockNow = 1000.4;
  p.library.kestravon_wait(1010);
  p.runTo(1010.5);
  check(p.timers.length === 0, `a wait with no deadline after a tick leaves no timer (${p.timers.length})`);
  const passedAlready = p.library.kestravon_wait(1005);
  check(passedAlready === 1 && p.timers.length === 0,
    `a wait for a deadline already passed returns 1 at once and sets no timer (returned ${passedAlready})`);
}

// A program that fails on a tick leaves no timer to wake it again.
{
  const p = page(() => { throw new Error('a fault in the program'); });
  p.context.clockNow = 1000.4;
  p.library.kestravon_wait(1010);
  let thrown = null;
  try {
    p.runTo(1030);
  } catch (error) {
    thrown = error;
  }
  check(thrown && thrown.message === 'a fault in the program' && p.timers.length === 0,
    `a fault on the first tick is thrown on and leaves no timer (${thrown ? thrown.message : 'nothing thrown'}, ${p.timers.length} timers)`);
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
