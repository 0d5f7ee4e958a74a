; Tool number is not valid
G21
T1000
