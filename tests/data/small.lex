; A small lexicon for small.gra.
(dog ((cat n) (stem "dog")))
(bird ((cat n) (stem "bird") (num (*or* sg pl))))
