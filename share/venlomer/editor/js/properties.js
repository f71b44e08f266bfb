// The selected holder's properties, as the server answers them with each click and each
// change (no request of its own), and for a port the pin chooser: the server's choices,
// free pins first in counting order, narrowed here to one bank or to the pins that suit
// the port (a clock's global-buffer pins). The rules stay on the server.
import { element } from './dom.js';
import { shownValue } from './panel.js';

export class Properties {
  constructor(panel, actions) {
    this.panel = panel;
    this.actions = actions;
    this.bank = '';
    this.suits = true;
    this.shown = null;
  }

  show(answer) {
    this.shown = answer;
    this.panel.replaceChildren();
    if (!answer || !answer.id) {
      this.panel.textContent = 'Nothing selected.';
      return;
    }
    const table = element('table');
    for (const property of answer.properties) {
      table.append(element('tr', {}, element('td', { textContent: property.name }),
        element('td', { textContent: shownValue(property) })));
    }
    this.panel.append(element('div', { className: 'what', textContent: answer.id }), table);
    this.actions.extend?.(this.panel, answer);
    if (answer.choices) this.panel.append(this.chooser(answer));
  }

  chooser(answer) {
    const port = answer.id.slice('port:'.length);
    const current = answer.choices.find((c) => c.holder === port)?.pin || '';
    const banks = [...new Set(answer.choices.map((c) => c.bank))].sort((a, b) => a - b);
    const bank = element('select', { id: 'pinBank', title: 'Only the pins of one bank' },
      element('option', { value: '', textContent: 'any bank' }),
      ...banks.map((b) => element('option', { value: String(b), textContent: `bank ${b}` })));
    bank.value = this.bank;
    const suits = element('input', { type: 'checkbox', id: 'pinSuits', checked: this.suits });
    const choose = element('select', { id: 'pinChoice' });
    const fill = () => {
      choose.replaceChildren(element('option', { value: '', textContent: '(no pin)' }));
      for (const choice of answer.choices) {
        const mine = choice.pin === current;
        if (!mine && this.bank !== '' && String(choice.bank) !== this.bank) continue;
        if (!mine && this.suits && !choice.preferred) continue;
        const held = choice.holder && choice.holder !== port ? ` – ${choice.holder}` : '';
        choose.append(element('option', {
          value: choice.pin,
          textContent: `${choice.pin} (bank ${choice.bank})${held}`,
          title: choice.why || '',
        }));
      }
      choose.value = current;
    };
    fill();
    bank.addEventListener('change', () => { this.bank = bank.value; fill(); });
    suits.addEventListener('change', () => { this.suits = suits.checked; fill(); });
    choose.addEventListener('change', () => {
      const pin = choose.value;
      // Until the server says yes the chooser shows the pin the port is on: a refused
      // choice must not stay on show as if it had been made.
      choose.value = current;
      if (pin) this.actions.assign(port, pin);
      else if (current) this.actions.unassign(port);
    });
    return element('div', { className: 'chooser' },
      element('label', {}, 'Pin ', choose),
      element('label', {}, bank),
      element('label', { title: 'Only the pins this port may use and that suit it' }, suits, ' suits'));
  }
}
