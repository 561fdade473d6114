// The first steps of session.txt's first session again, by other input and
// on another screen: each picture named after the native one it must match
// (step.native, or its name), so that the same value and the same picture
// are asked of a finger, of the keys in a menu and of a 2x screen as of
// the mouse. Each ends the program, as session.txt's sessions do. Actions
// beyond session.txt's are session.js's (send).
'use strict';

// A finger on a touch screen: the drags, the menus by a long press and a
// tap, and two fingers spread on the screen-space view (the program takes
// the first as the left button there, which changes nothing) before
// "Quit".
const touch = [
  {name: 'start', action: 'start', words: []},
  {name: 'drag', action: 'touch-drag', words: ['150', '341', '-50']},
  {name: 'key-r', action: 'long-press', words: ['560', '560', 'command', '[r]  Reset parameters']},
  {name: 'key-s', action: 'long-press', words: ['560', '560', 'command', '[s]  Swap translate/rotate']},
  {name: 'drag-angle', action: 'touch-drag', words: ['150', '341', '-50']},
  {name: 'soccerball', action: 'long-press', words: ['560', '279', 'screen', 'Soccerball']},
  {name: 'pinch', native: 'soccerball', action: 'pinch', words: ['430', '150']},
  {name: 'quit', action: 'long-press', words: ['560', '560', 'command', 'Quit'], ends: '"Quit" by a finger'},
];

// The menus by the keys: each menu opened with the right button, then keys
// with the one entry each must highlight (over the entries that have a
// label, wrapping), then Enter, the space bar or Esc. Esc closes the world
// menu choosing nothing, and s then reaches the program.
const menuKeys = [
  {name: 'start', action: 'start', words: []},
  {name: 'drag', action: 'drag', words: ['150', '341', '-50']},
  {name: 'key-r', action: 'menu-keys', words: ['560', '560', 'command'],
   keys: [['ArrowDown', 'Projection'], ['ArrowUp', 'Quit'], ['ArrowUp', '[r]  Reset parameters'], ['Enter']]},
  {name: 'world-menu-escape', native: 'key-r', action: 'menu-keys', words: ['279', '279', 'world'],
   keys: [['ArrowDown', 'Toggle model'], ['Escape']]},
  {name: 'key-s', action: 'key', words: ['s']},
  {name: 'drag-angle', action: 'drag', words: ['150', '341', '-50']},
  {name: 'soccerball', action: 'menu-keys', words: ['560', '279', 'screen'],
   keys: [['End', 'Rose'], ['ArrowDown', 'Models'], ['ArrowDown', 'Soccerball'], ['Home', 'Models'],
          ['ArrowDown', 'Soccerball'], ['Space']]},
  {name: 'quit', action: 'menu-keys', words: ['560', '560', 'command'], keys: [['End', 'Quit'], ['Enter']],
   ends: '"Quit" by the keys'},
];

// A screen of 2 device pixels to a CSS pixel: the start and a drag.
const twice = [
  {name: 'start', action: 'start', words: []},
  {name: 'drag', action: 'drag', words: ['150', '341', '-50']},
  {name: 'escape', action: 'key', words: ['Escape']},
];

module.exports = {touch, menuKeys, twice};
