M61 Q#<_toolnumber>
G43
