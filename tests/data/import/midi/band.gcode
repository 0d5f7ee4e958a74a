%
(expr,midi_prog(3,33)); Electric Bass (finger)
(expr,midi_prog(10,0)); Percussion
(expr,midi_noteOn(2,64,0.708661))
(expr,midi_noteOn(3,40,1.000000))
(expr,sleep(0.100000))
(expr,midi_noteOn(10,36,0.866142))
(expr,sleep(0.100000))
(expr,midi_noteOff(2,64))
(expr,midi_noteOn(2,67,0.708661))
(expr,midi_noteOff(10,36))
(expr,sleep(0.200000))
(expr,midi_noteOff(2,67))
(expr,midi_noteOff(3,40))
%
